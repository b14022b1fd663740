# bw_sources([CORE file...] [ENGINE file...] [WINDOW file...] [SIM file...]): the
# files of one folder, named relative to the .cmake file that lists them. CORE
# files are pure C++ and go to bwcore; ENGINE files need Qt but no widgets and
# go to bwengine; WINDOW files are the window and go to bwwindow. Only CORE
# files are taken in core-only builds. SIM files make the service's stand-in bwsim.
function(bw_sources)
  cmake_parse_arguments(BW "" "" "CORE;ENGINE;WINDOW;SIM" ${ARGN})
  foreach(kind CORE ENGINE WINDOW SIM)
    list(TRANSFORM BW_${kind} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
  endforeach()
  if(BW_CORE)
    target_sources(bwcore PRIVATE ${BW_CORE})
  endif()
  if(BW_ENGINE AND NOT BW_CORE_ONLY)
    target_sources(bwengine PRIVATE ${BW_ENGINE})
  endif()
  if(BW_WINDOW AND NOT BW_CORE_ONLY)
    target_sources(bwwindow PRIVATE ${BW_WINDOW})
  endif()
  if(BW_SIM)
    target_sources(bwsim PRIVATE ${BW_SIM})
  endif()
endfunction()
