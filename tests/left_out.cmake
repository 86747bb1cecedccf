# Run by a test that stands for tests left out of the build: fails, saying
# why. Usage: cmake -DWHY=TEXT -P left_out.cmake
message(FATAL_ERROR "${WHY}")
