# The installable package: `find_package(hgame 0.1 CONFIG)` then hgame::engine_core, hgame::framework_log,
# ..., hgame::engine and hgame::framework (every library of the layer), hgame::pack (the packer) and the
# function hgame_code_module; bin/ holds hgame-pack, hgame-app and hgame-metadata-blobs, share/hgame the
# launcher's resources and the app's device profile (docs/YOUR_OWN_GAME.md).
include(CMakePackageConfigHelpers)

set(HGAME_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/hgame)
install(EXPORT hgameTargets NAMESPACE hgame:: FILE hgameTargets.cmake DESTINATION ${HGAME_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/hgameConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/hgameConfig.cmake INSTALL_DESTINATION ${HGAME_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interfaces.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/hgameConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/hgameConfig.cmake ${PROJECT_BINARY_DIR}/hgameConfigVersion.cmake
        DESTINATION ${HGAME_INSTALL_CMAKEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/CodeModule.cmake DESTINATION ${HGAME_INSTALL_CMAKEDIR}
        RENAME hgameCodeModule.cmake)
