# Runs the differential driver twice, shortly (DRIVER, under EMULATOR when one is given, writing
# under OUT), and fails unless both runs print the same bytes.
foreach(run 1 2)
  execute_process(COMMAND ${EMULATOR} ${DRIVER} --rounds 300 --no-scan
    OUTPUT_FILE ${OUT}.${run} ERROR_VARIABLE calls RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${DRIVER} failed (${status}): ${calls}")
  endif()
endforeach()
file(SHA256 ${OUT}.1 first)
file(SHA256 ${OUT}.2 second)
file(SIZE ${OUT}.1 bytes)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs of ${DRIVER} differ: ${OUT}.1 and ${OUT}.2")
endif()
string(STRIP "${calls}" calls)
message(STATUS "two runs printed the same ${bytes} bytes (${calls} each)")
