# Pure files go to bwcore, Qt files to bwapp (skipped in core-only builds).
target_sources(bwcore PRIVATE
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
  )
endif()
