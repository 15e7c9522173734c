# zv_add_plugin(name SOURCES a.cc b.cc [LIBS x y])
# A source plug-in: a shared library named exactly <name> (no "lib" prefix on
# Windows; lib<name>.so on Linux, found beside the helper through $ORIGIN),
# linking the platform layer, the shared stream-thread handshake and the
# helper library (by ordinal on Windows). The fourteen Zarvelon_* functions
# are exported by name; on Windows a module-definition file lists them, so
# a plug-in that lacks one does not link.
set(ZV_PLUGIN_EXPORTS
  Zarvelon_Init Zarvelon_DeInit Zarvelon_Start Zarvelon_Stop Zarvelon_Tune
  Zarvelon_GetDescription Zarvelon_ParseCommandLine Zarvelon_TuneDialog
  Zarvelon_PIDManagement Zarvelon_IsPIDActive Zarvelon_SetChannel
  Zarvelon_GetSignalString Zarvelon_GetTunerString Zarvelon_SendDiSEqC)

function(zv_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zv_stream_thread zv_sourcehelper_import
                        zv_platform)
  zv_add_version_resource(${name} "Zarvelon source plug-in ${name}")
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    set(def "LIBRARY ${name}.dll\nEXPORTS\n")
    foreach(export ${ZV_PLUGIN_EXPORTS})
      string(APPEND def "  ${export}\n")
    endforeach()
    set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    file(CONFIGURE OUTPUT ${def_file} CONTENT "${def}")
    target_sources(${name} PRIVATE ${def_file})
    add_dependencies(${name} zv_sourcehelper_ordinals Zarvelon_SourceHelper)
  else()
    set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()
