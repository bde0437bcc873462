# The sound-pack reading sources (WAV decoder, pack document reader, file
# reads, digest, loader, bank reply) join the instrumented document library of
# state_json/, so the pack fuzzers are document fuzzers like the others and
# every fuzzer that reaches the loader gets them instrumented.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
foreach(_file wav_decoder pack_json_reader pack_files sha256 sha256_openssl
              runtime_bank_loader runtime_bank_assets runtime_bank_presets runtime_bank_zones
              runtime_bank_reply)
  target_sources(pendula_document_fuzzing PRIVATE "${PROJECT_SOURCE_DIR}/banks/${_file}.cpp")
endforeach()
target_link_libraries(pendula_document_fuzzing PUBLIC OpenSSL::Crypto)
