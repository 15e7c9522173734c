# The helper's export table (sourcehelper/exports.cmake) read once, checked,
# and turned into what the build needs: the module-definition files, the
# host's table of exports and dialogs, and the check that the public header
# declares exactly the table's functions at their ordinals.
#
# Run as a script it checks a header against a table, for the tests:
#   cmake -DTABLE=exports.cmake -DHEADER=sourcehelper.h -P HelperExports.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# zv_read_helper_exports(<table file>)
# Sets, in the caller's scope, ZV_EXPORT_ORDINALS (ascending) and for each
# ordinal N: ZV_EXPORT_<N>_NAME, ZV_EXPORT_<N>_OWNER, ZV_EXPORT_<N>_DIALOG
# (empty for a row without a dialog), ZV_EXPORT_<N>_TUNES (1 for a tune
# dialog, else 0) and ZV_EXPORT_<N>_WORD (the plug-in's word, or empty). A malformed row, a repeated ordinal or
# name, or a plug-in import without a row stops the configuration.
function(zv_read_helper_exports table)
  unset(ZV_HELPER_EXPORTS)
  unset(ZV_PLUGIN_IMPORTS)
  include(${table})
  set(ordinals "")
  set(names "")
  set(dialogs "")
  foreach(row IN LISTS ZV_HELPER_EXPORTS)
    if(NOT row MATCHES
       "^([0-9]+) ([A-Za-z_][A-Za-z0-9_]*) ([A-Za-z_][A-Za-z0-9_]*)( ([a-z][a-z0-9-]*)( tune(=([a-z]+))?)?)?$")
      message(FATAL_ERROR "${table}: malformed row \"${row}\" "
                          "(expected: ordinal name owner [dialog [tune[=word]]])")
    endif()
    set(ordinal ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(owner ${CMAKE_MATCH_3})
    set(dialog "${CMAKE_MATCH_5}")
    set(tunes 0)
    if(NOT "${CMAKE_MATCH_6}" STREQUAL "")
      set(tunes 1)
    endif()
    set(word "${CMAKE_MATCH_8}")
    if(ordinal IN_LIST ordinals)
      message(FATAL_ERROR "${table}: ordinal ${ordinal} appears twice")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "${table}: ${name} appears twice")
    endif()
    if(NOT dialog STREQUAL "")
      if(dialog IN_LIST dialogs OR dialog STREQUAL "tune")
        message(FATAL_ERROR "${table}: dialog name ${dialog} is taken")
      endif()
      list(APPEND dialogs ${dialog})
    endif()
    list(APPEND ordinals ${ordinal})
    list(APPEND names ${name})
    set(ZV_EXPORT_${ordinal}_NAME ${name} PARENT_SCOPE)
    set(ZV_EXPORT_${ordinal}_OWNER ${owner} PARENT_SCOPE)
    set(ZV_EXPORT_${ordinal}_DIALOG "${dialog}" PARENT_SCOPE)
    set(ZV_EXPORT_${ordinal}_TUNES ${tunes} PARENT_SCOPE)
    set(ZV_EXPORT_${ordinal}_WORD "${word}" PARENT_SCOPE)
  endforeach()
  foreach(ordinal IN LISTS ZV_PLUGIN_IMPORTS)
    if(NOT ordinal IN_LIST ordinals)
      message(FATAL_ERROR "${table}: plug-ins import ordinal ${ordinal}, which has no row")
    endif()
  endforeach()
  list(SORT ordinals COMPARE NATURAL)
  set(ZV_EXPORT_ORDINALS ${ordinals} PARENT_SCOPE)
  set(ZV_PLUGIN_IMPORTS ${ZV_PLUGIN_IMPORTS} PARENT_SCOPE)
endfunction()

# zv_helper_header_mismatches(<header file> <out var>)
# After zv_read_helper_exports: every row but DllMain (the load-time entry,
# which callers never call) has exactly one declaration
#   ZV_HELPER_API <result> <name>(<arguments>); /* <ordinal> */
# at the start of a line, and every such declaration has its row. The
# differences found, one an indented line (kept whole in CMake's
# messages), go to <out var> (empty when they agree).
function(zv_helper_header_mismatches header out)
  file(READ ${header} text)
  # A ';' inside the text would split it as a list.
  string(REPLACE ";" "`" text "${text}")
  string(REGEX MATCHALL "\nZV_HELPER_API[^`]*`[ \t]*(/\\*[ \t]*[0-9]+[ \t]*\\*/)?" decls
         "${text}")
  set(problems "")
  set(declared "")
  foreach(decl IN LISTS decls)
    if(NOT decl MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\(")
      string(APPEND problems "  a ZV_HELPER_API line declares no function\n")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    if(name IN_LIST declared)
      string(APPEND problems "  ${name} is declared twice\n")
      continue()
    endif()
    list(APPEND declared ${name})
    if(NOT decl MATCHES "/\\*[ \t]*([0-9]+)[ \t]*\\*/$")
      string(APPEND problems "  ${name} is declared without its ordinal (/* N */ after the ';')\n")
      continue()
    endif()
    set(ordinal ${CMAKE_MATCH_1})
    if(NOT DEFINED ZV_EXPORT_${ordinal}_NAME)
      string(APPEND problems "  ${name} is declared at ordinal ${ordinal}, which has no row\n")
    elseif(NOT ZV_EXPORT_${ordinal}_NAME STREQUAL name)
      string(APPEND problems
             "  ${name} is declared at ordinal ${ordinal}, whose row is ${ZV_EXPORT_${ordinal}_NAME}\n")
    endif()
  endforeach()
  foreach(ordinal IN LISTS ZV_EXPORT_ORDINALS)
    set(name ${ZV_EXPORT_${ordinal}_NAME})
    if(NOT name STREQUAL "DllMain" AND NOT name IN_LIST declared)
      string(APPEND problems "  ${name} (ordinal ${ordinal}) is not declared in ${header}\n")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# zv_write_helper_export_table(<file>)
# After zv_read_helper_exports: a C++ header holding the table for the host
# (kHelperExports, in ordinal order), the dialog names joined for its
# messages (kHelperDialogNames), and the plug-in contract's exports of
# ZV_PLUGIN_EXPORTS (cmake/Plugins.cmake) as kPluginExports.
function(zv_write_helper_export_table file)
  set(plugin_rows "")
  foreach(name IN LISTS ZV_PLUGIN_EXPORTS)
    string(APPEND plugin_rows "    \"${name}\",\n")
  endforeach()
  set(rows "")
  set(dialog_names "")
  foreach(ordinal IN LISTS ZV_EXPORT_ORDINALS)
    set(dialog "${ZV_EXPORT_${ordinal}_DIALOG}")
    if(dialog STREQUAL "")
      set(dialog_text "nullptr")
    else()
      set(dialog_text "\"${dialog}\"")
      list(APPEND dialog_names ${dialog})
    endif()
    set(word "${ZV_EXPORT_${ordinal}_WORD}")
    if(word STREQUAL "")
      set(word_text "nullptr")
    else()
      set(word_text "\"${word}\"")
    endif()
    if(ZV_EXPORT_${ordinal}_TUNES)
      set(tunes_text "true")
    else()
      set(tunes_text "false")
    endif()
    string(APPEND rows "    {${ordinal}, \"${ZV_EXPORT_${ordinal}_NAME}\", ${dialog_text}, "
                       "${tunes_text}, ${word_text}},\n")
  endforeach()
  list(JOIN dialog_names ", " dialog_list)
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT
"// Made by the build from sourcehelper/exports.cmake and the plug-in exports
// of cmake/Plugins.cmake; edit them there.
#ifndef ZARVELON_HELPER_EXPORT_TABLE_H_
#define ZARVELON_HELPER_EXPORT_TABLE_H_

namespace zv {

struct HelperExport {
  int ordinal;
  const char* name;
  const char* dialog;  // the host's --dialog name, or null
  // A tune dialog: accepted, it is the tuning (no dialog of the plug-in's
  // follows); cancelled, it cancels the tuning.
  bool tunes;
  // The word the plug-in's command line is told before the dialog opens
  // (its delivery system or network mode), or null.
  const char* plugin_word;
};

inline constexpr HelperExport kHelperExports[] = {
@rows@};

// The dialog names above, in ordinal order, joined by \", \".
inline constexpr char kHelperDialogNames[] = \"@dialog_list@\";

// The exports every source plug-in has, in the contract's order.
inline constexpr const char* kPluginExports[] = {
@plugin_rows@};

}  // namespace zv

#endif  // ZARVELON_HELPER_EXPORT_TABLE_H_
")
endfunction()

# zv_write_helper_export_references(<file>)
# After zv_read_helper_exports: a source that takes the address of every
# row's function but DllMain, so that the link needs each definition.
function(zv_write_helper_export_references file)
  set(refs "")
  foreach(ordinal IN LISTS ZV_EXPORT_ORDINALS)
    if(NOT ZV_EXPORT_${ordinal}_NAME STREQUAL "DllMain")
      string(APPEND refs "    reinterpret_cast<const void*>(&${ZV_EXPORT_${ordinal}_NAME}),\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT
"// Made by the build from sourcehelper/exports.cmake; edit the table there.
#include \"zarvelon/sourcehelper.h\"

namespace {
[[gnu::used]] const void* const kHelperExports[] = {
@refs@};
}  // namespace
")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(var TABLE HEADER)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
  zv_read_helper_exports(${TABLE})
  zv_helper_header_mismatches(${HEADER} problems)
  if(NOT problems STREQUAL "")
    message(FATAL_ERROR "${HEADER} does not agree with ${TABLE}:\n${problems}")
  endif()
  message(STATUS "${HEADER} agrees with ${TABLE}")
endif()
