# The spectral wavetable bank is computed when the core library is built, by the same code
# (kv::SpectralTable::compute) compiled with the same options, and stored in the library as
# constant data: a process that loads the plug-in maps those pages from the file instead of
# computing the bank and writing fresh memory, which is most of the cost of its first prepare.
add_executable(kelvane_spectral_bank tools/spectral-bank/Main.cpp source/engine/SpectralTable.cpp)
target_include_directories(kelvane_spectral_bank PRIVATE source)
target_compile_definitions(kelvane_spectral_bank PRIVATE KV_SPECTRAL_BANK_GENERATOR=1
    $<TARGET_PROPERTY:kelvane_core,COMPILE_DEFINITIONS>)
target_compile_options(kelvane_spectral_bank PRIVATE ${KELVANE_WARNINGS})

set(KELVANE_SPECTRAL_BANK_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/SpectralBankData.cpp)
add_custom_command(OUTPUT ${KELVANE_SPECTRAL_BANK_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND kelvane_spectral_bank ${KELVANE_SPECTRAL_BANK_SOURCE}
    DEPENDS kelvane_spectral_bank
    COMMENT "Computing the spectral wavetable bank"
    VERBATIM)
target_sources(kelvane_core PRIVATE ${KELVANE_SPECTRAL_BANK_SOURCE})
