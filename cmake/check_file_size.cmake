# Fails when FILE holds LIMIT bytes or more.
#   cmake -DFILE=PATH -DLIMIT=BYTES -P check_file_size.cmake
file(SIZE "${FILE}" size)
if(NOT size LESS LIMIT)
    message(FATAL_ERROR "${FILE}: ${size} bytes, the limit is under ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes, under ${LIMIT}")
