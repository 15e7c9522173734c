# Reads the host executable's symbol table with NM (demangled) and fails when
# it holds anything of the helper library's own: its exports (SourceHelper_*),
# its library state (zv::sh::) or the dialog toolkit (zv::ui::). The host binds
# the helper by name at run time and links only its engines, so a second copy
# of the helper's process state cannot exist in it.
#   cmake -DNM=nm -DHOST=bin/zarvelon-host -P check_host_symbols.cmake
execute_process(COMMAND ${NM} -C ${HOST} OUTPUT_VARIABLE symbols ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${HOST}: ${errors}")
endif()
# The table must be there to be read: a stripped host would pass for clean.
if(NOT symbols MATCHES "zv::host::RunHost")
  message(FATAL_ERROR "${HOST} shows no symbol table (zv::host::RunHost not found)")
endif()
string(REGEX MATCHALL "[^\n]*(SourceHelper_|zv::sh::|zv::ui::)[^\n]*" found "${symbols}")
if(found)
  list(LENGTH found count)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "${HOST} holds ${count} symbols of the helper library:\n${lines}")
endif()
message(STATUS "${HOST}: no symbol of the helper library")
