// Loaders of the resources module: one per package name, collecting the requests' callbacks until the
// package (and, for a scene loader, its scene) has loaded or failed.
#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "framework/resources/resources_info.h"

namespace GameFramework {

class ResourcesModule;

enum class LoadState { State_None = 0, State_Loading = 1, State_Error = 2, State_Complete = 3 };

class ResLoader : public std::enable_shared_from_this<ResLoader> {
public:
    virtual ~ResLoader() = default;

    const std::string& BundleName() const { return m_BundleName; }
    LoadState State() const { return m_State; }
    int SerialId() const { return m_SerialId; }
    const std::vector<std::any>& Args() const { return m_Args; }
    // Null until the package has loaded.
    const std::shared_ptr<ResourcesInfo>& ResInfo() const { return m_ResInfo; }

protected:
    friend class ResourcesModule;
    ResLoader(std::weak_ptr<ResourcesModule> module, std::string bundleName)
        : m_Module(std::move(module)), m_BundleName(std::move(bundleName)) {}

    // A request: its callback joins the others, its arguments replace the last request's.
    void AddRequest(LoadAssetCompleteHandler callback, std::vector<std::any> args);
    // Starts reading; ends in Complete or Fail, possibly before it returns.
    virtual void Load() = 0;
    // Whether a loaded loader must load again for a new request (a scene is loaded each time it is asked).
    virtual bool ReloadsWhenComplete() const { return false; }
    virtual void ResetForRetry() {}

    // The package has loaded: the record is made (or refreshed) and every waiting callback called once.
    void Complete(std::shared_ptr<Engine::AssetPackage> bundle, std::shared_ptr<Engine::Asset> main);
    // The package could not be loaded: every waiting callback is called once with the record (null when
    // nothing was loaded), then "Cant load AB : " is logged.
    void Fail();
    // Calls the waiting callbacks once, with the record, then forgets them.
    void CallBack();
    // The package was opened for this loader: the loader holds it in the bundle loader until ReleaseHold.
    void TakeHold() { m_Held = true; }
    // Lets the bundle loader's hold of this loader's load go (once); a package nobody holds unloads.
    void ReleaseHold(bool unloadAllLoadedObjects);
    // A load that ends after its module dropped the loader (a shutdown) lets its hold go at once.
    bool Abandoned() const;

    std::vector<std::any> m_Args;
    std::vector<LoadAssetCompleteHandler> m_OnComplete;
    std::vector<LoadProgressHandler> m_OnProgress;
    std::shared_ptr<ResourcesInfo> m_ResInfo;
    std::weak_ptr<ResourcesModule> m_Module;
    std::string m_BundleName;
    LoadState m_State = LoadState::State_None;
    int m_SerialId = 0;
    bool m_Held = false;
};

// Loads a package and its first asset.
class AssetResLoader : public ResLoader {
public:
    AssetResLoader(std::weak_ptr<ResourcesModule> module, std::string bundleName)
        : ResLoader(std::move(module), std::move(bundleName)) {}

    const std::shared_ptr<Engine::AssetPackage>& Bundle() const { return m_Bundle; }
    const std::vector<std::string>& AssetNames() const { return m_AssetNames; }
    bool IsError() const { return m_IsError; }

protected:
    void Load() override;
    void ResetForRetry() override { m_IsError = false; }

private:
    void OnBundleLoaded(const std::shared_ptr<Engine::AssetPackage>& bundle);

    std::shared_ptr<Engine::AssetPackage> m_Bundle;
    bool m_IsError = false;
    std::vector<std::string> m_AssetNames;
};

// Loads a scene package, then the scene from it, single or added to the current one.
class SceneLoader : public ResLoader {
public:
    SceneLoader(std::weak_ptr<ResourcesModule> module, std::string bundleName)
        : ResLoader(std::move(module), std::move(bundleName)) {}

    const std::string& SceneName() const { return m_SceneName; }
    bool IsAdditive() const { return m_IsAdditive; }

protected:
    friend class ResourcesModule;
    void Load() override;
    bool ReloadsWhenComplete() const override { return true; }
    void SetScene(std::string sceneName, bool isAdditive, LoadProgressHandler progress);

private:
    // Loads the scene, reports its progress, and completes at the end of the frame it became active in.
    static Engine::Routine LoadSceneRoutine(std::shared_ptr<SceneLoader> self);
    void ReportProgress(float progress);

    std::string m_SceneName;
    bool m_IsAdditive = false;
    std::shared_ptr<Engine::AssetPackage> m_Bundle;
};

}  // namespace GameFramework
