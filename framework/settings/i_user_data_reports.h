// The analytics reports the settings send about the user's data (a file that is missing or unreadable, a
// save, a new login id): the SDK bridge's report component sends them while it lives; without it nothing is
// sent.
#pragma once
#include <string>

#include "engine/core/upcall.h"

namespace GameFramework {

class IUserDataReports {
public:
    virtual ~IUserDataReports() = default;
    // A client error (1001: the user-data file is missing or cannot be parsed).
    virtual void ClientError(int errorId, const std::string& errorMsg) = 0;
    // The user data was saved; info names the login id ("空", "userId空" or the id).
    virtual void UserDataSaved(const std::string& info) = 0;
    // The login id changes from preUserId to userId (reported before the new id is stored).
    virtual void LoginUserIdChanged(const std::string& preUserId, const std::string& userId) = 0;

    struct Neutral;
};

struct IUserDataReports::Neutral final : IUserDataReports {
    void ClientError(int, const std::string&) override {}
    void UserDataSaved(const std::string&) override {}
    void LoginUserIdChanged(const std::string&, const std::string&) override {}
};

}  // namespace GameFramework
