# Included by the scripts that check what the compiler refuses.

# Appends to `mismatches` each text of `entries` ("count:text") not found `count` times in
# `output`, and returns in `total` the sum of the counts.
function(count_texts output entries total)
  set(sum 0)
  set(found_mismatches "${mismatches}")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} want)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 text)
    string(REGEX MATCHALL "${text}" found "${output}")
    list(LENGTH found got)
    math(EXPR sum "${sum} + ${want}")
    if(NOT got EQUAL want)
      string(APPEND found_mismatches "\n  ${want} × \"${text}\" expected, ${got} found")
    endif()
  endforeach()
  set(mismatches "${found_mismatches}" PARENT_SCOPE)
  set(${total} ${sum} PARENT_SCOPE)
endfunction()
