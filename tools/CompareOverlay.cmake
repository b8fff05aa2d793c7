# Runs the overlay generator and fails when its image differs from the committed one.
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "overlay_generator failed: ${result}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${COMMITTED}" RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "${COMMITTED} is not what tools/OverlayGenerator makes; regenerate and commit it")
endif()
