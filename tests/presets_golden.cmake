# Checks `kelvane-cli presets` against the reviewed golden file, byte for byte (nine
# significant digits per float, so equal text means equal bits).
# Run with KELVANE_REGENERATE_GOLDEN=1 in the environment to rewrite the file instead;
# review the diff before committing it.
# Inputs: CLI (the tool), GOLDEN (tests/data/factory_bank.json), ACTUAL (scratch file).

execute_process(COMMAND "${CLI}" presets OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "kelvane-cli presets exited with ${status}")
endif()

if("$ENV{KELVANE_REGENERATE_GOLDEN}" STREQUAL "1")
    file(WRITE "${GOLDEN}" "${output}")
    message(STATUS "rewrote ${GOLDEN}")
    return()
endif()

file(READ "${GOLDEN}" expected)
if(NOT output STREQUAL expected)
    file(WRITE "${ACTUAL}" "${output}")
    message(FATAL_ERROR "the factory bank differs from the golden file: diff ${GOLDEN} ${ACTUAL}")
endif()

execute_process(COMMAND "${CLI}" presets --extra RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "kelvane-cli presets with an unknown argument exited with ${status}, not 2")
endif()
