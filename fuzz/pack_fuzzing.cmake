# The sound-pack reading sources (WAV decoder, pack document reader, file
# reads, digest, loader), instrumented once for the three pack fuzzers.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
set(_pendula_pack_sources)
foreach(_file wav_decoder pack_json_reader pack_files sha256 sha256_openssl
              runtime_bank_loader runtime_bank_assets runtime_bank_presets runtime_bank_zones)
  list(APPEND _pendula_pack_sources "${PROJECT_SOURCE_DIR}/banks/${_file}.cpp")
endforeach()
add_library(pendula_pack_fuzzing STATIC ${_pendula_pack_sources})
target_include_directories(pendula_pack_fuzzing PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(pendula_pack_fuzzing PUBLIC pendula_params OpenSSL::Crypto)
target_compile_options(pendula_pack_fuzzing PRIVATE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
pendula_target_defaults(pendula_pack_fuzzing)

# pendula_add_pack_fuzzer(<folder>): fuzz_<folder> from fuzz_<folder>.cpp.
function(pendula_add_pack_fuzzer folder)
  set(_target fuzz_${folder})
  add_executable(${_target} "${PROJECT_SOURCE_DIR}/fuzz/${folder}/fuzz_${folder}.cpp")
  target_link_libraries(${_target} PRIVATE pendula_pack_fuzzing)
  target_compile_options(${_target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${_target} PRIVATE -fsanitize=fuzzer,address,undefined)
  pendula_target_defaults(${_target})
endfunction()
