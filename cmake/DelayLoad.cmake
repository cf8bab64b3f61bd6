# target_delay_load(<target> <dll> <function>@<argument bytes>...)
# Links <target> to the named functions of <dll> through a delay-import library (dlltool -y), so that
# the DLL loads on the first call into it instead of at process start. The @<bytes> suffix is the
# 32-bit stdcall decoration; 64-bit names carry none.
function(target_delay_load target dll)
  set(exports ${ARGN})
  set(kill_at -k)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    list(TRANSFORM exports REPLACE "@[0-9]+$" "")
    set(kill_at "")
  endif()
  list(JOIN exports "\n" lines)
  get_filename_component(name ${dll} NAME_WE)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}-delay.def)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${name}-delay.a)
  file(WRITE ${def}.in "LIBRARY ${dll}\nEXPORTS\n${lines}\n")
  configure_file(${def}.in ${def} COPYONLY)  # rewritten only when it changes
  add_custom_command(OUTPUT ${lib} COMMAND ${CMAKE_DLLTOOL} ${kill_at} -d ${def} -y ${lib} DEPENDS ${def} VERBATIM)
  add_custom_target(${target}_${name}_delay DEPENDS ${lib})
  add_dependencies(${target} ${target}_${name}_delay)
  target_link_libraries(${target} INTERFACE ${lib} delayimp)
endfunction()
