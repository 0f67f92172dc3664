# SPDX-License-Identifier: MIT
# norvane_shared_object_name(VAR LIBRARY): the name the dynamic loader knows
# LIBRARY by (its DT_SONAME), for a library the code opens when it first
# needs it (layer/base/shared_library.h) rather than links.
function(norvane_shared_object_name var library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dynamic}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot read the shared object name of ${library}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
