# standin_layout(<target>): after <target> builds, places the stand-ins in its output folder as the
# installer lays them out beside the device's programs (Zembrol.dll in SDK\x64\vista\).
# Modules added before outside/ include this file; the stand-in targets are resolved when generating.
function(standin_layout target)
  set(standins Tramblex Zembrol Quessa Vortig Nimbrel)
  add_dependencies(${target} ${standins})
  foreach(s Tramblex Quessa Vortig Nimbrel)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${s}> $<TARGET_FILE_DIR:${target}>/)
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/SDK/x64/vista
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Zembrol> $<TARGET_FILE_DIR:${target}>/SDK/x64/vista/)
endfunction()
