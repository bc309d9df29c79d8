# hgame_code_module(target sources...): a game code module, a shared library the app loads at run time. It
# links nothing of the engine or the framework: their symbols stay undefined and resolve to the hosting
# executable's (hgame-app's) when it is loaded, so only the headers are used here. Installed with the
# package, so a game's own build makes its module the same way as this tree does.
function(hgame_code_module target)
  add_library(${target} MODULE ${ARGN})
  if(TARGET hgame_engine_core)
    set(_hgame_headers hgame_engine_core)
  else()
    set(_hgame_headers hgame::engine_core)
  endif()
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${_hgame_headers},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_features(${target} PRIVATE cxx_std_20)
  if(HGAME_WARNINGS)
    target_compile_options(${target} PRIVATE ${HGAME_WARNINGS})
  endif()
  # Header-only: the engine's headers include it.
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  # The module's file name is the name the code package's entry is made from ("acs" -> "acs.so").
  set_target_properties(${target} PROPERTIES PREFIX "")
endfunction()
