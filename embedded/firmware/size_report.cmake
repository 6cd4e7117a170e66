# SPDX-License-Identifier: MIT
# The size report: what each part of the C interface, and newlib-nano's own
# zone code, adds to the bare board's program, in bytes of code (text and
# constants, as they sit in flash) and of writable data (data and bss); then
# whole programs' flash and RAM, with the zone object's own size, for
# compact zones and for zones with speed tables.
#
#   cmake -DSIZE_TOOL=arm-none-eabi-size -DNM_TOOL=arm-none-eabi-nm
#         -DPROBES="board=<elf>;conversions=<elf>;..." -P size_report.cmake
cmake_minimum_required(VERSION 3.25)

foreach(probe IN LISTS PROBES)
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${probe}")
  set(name ${CMAKE_MATCH_1})
  set(program ${CMAKE_MATCH_2})
  execute_process(COMMAND ${SIZE_TOOL} -B ${program} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SIZE_TOOL} failed on ${program}")
  endif()
  # "   text    data     bss     dec     hex filename", then the numbers.
  string(REGEX MATCH "\n *([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" numbers "${table}")
  set(code_${name} ${CMAKE_MATCH_1})
  math(EXPR data_${name} "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
  math(EXPR flash_${name} "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  # Every program holds one zone object, probe_zone: its size is the zone's.
  execute_process(COMMAND ${NM_TOOL} -S ${program} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  string(REGEX MATCH "[0-9a-f]+ ([0-9a-f]+) [bBdD] probe_zone\n" zone_line "${symbols}")
  if(NOT status EQUAL 0 OR zone_line STREQUAL "")
    message(FATAL_ERROR "${NM_TOOL} found no probe_zone in ${program}")
  endif()
  math(EXPR zone_${name} "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
endforeach()

# row(<label> <probe> <minus probe>): each probe as built, and with
# link-time optimization (the probe's name with _lto).
set(report "| What the program calls | Code | Code, -flto | Writable data |\n|---|---:|---:|---:|\n")
function(row label probe base)
  math(EXPR code "${code_${probe}} - ${code_${base}}")
  math(EXPR code_lto "${code_${probe}_lto} - ${code_${base}_lto}")
  math(EXPR data "${data_${probe}} - ${data_${base}}")
  set(report "${report}| ${label} | ${code} | ${code_lto} | ${data} |\n" PARENT_SCOPE)
endfunction()
row("`timelib_to_local` + `timelib_to_sys` (the conversions)" conversions board)
row("`timelib_parse_tz` beyond the conversions (this library's grammar, with problem codes)" tz_grammar conversions)
row("`timelib_parse_posix` beyond the conversions (POSIX, with problem codes)" posix conversions)
row("both parsers beyond the conversions" both_grammars conversions)
row("**this library's grammar + conversions**" tz_grammar board)
row("**POSIX + conversions**" posix board)
row("**both grammars + conversions**" both_grammars board)
row("`timelib_problem_name` + `timelib_problem_summary` (problem texts)" problem_texts both_grammars)
row("`timelib_format` beyond POSIX + conversions (times as text)" format posix)
row("`timelib_parse_rfc3339`, `_local_time`, `_time` beyond POSIX + conversions" text_parse posix)
row("times as text both ways beyond POSIX + conversions" time_text posix)
row("**POSIX + conversions + times as text both ways**" time_text board)
row("`timelib_join_time` (a date and time to seconds)" join board)
row("transitions, text back out, the calendar and times as text, beyond all of the above" everything problem_texts)
row("the whole C interface" everything board)
row("newlib-nano: `tzset` + `localtime_r` + `mktime`" newlib board)

# whole(<label> <probe>): a whole program, the board's start and
# semihosting included, as it sits in the microcontroller: flash (text and
# the data's first values) and RAM (data and bss, the stack and a heap
# apart), and of that RAM the zone object's share.
string(APPEND report "\n| Whole program | Flash | RAM | of which the zone |\n|---|---:|---:|---:|\n")
function(whole label probe)
  set(report "${report}| ${label} | ${flash_${probe}} | ${data_${probe}} | ${zone_${probe}} |\n" PARENT_SCOPE)
endfunction()
whole("the bare board (holding a zone object)" board)
whole("**POSIX + conversions**, compact zone" posix)
whole("POSIX + conversions, zone with speed tables" posix_fast)
whole("**both grammars + conversions**, compact zone" both_grammars)
whole("both grammars + conversions, zone with speed tables" both_grammars_fast)
whole("the whole C interface, compact zone" everything)
whole("the whole C interface, zone with speed tables" everything_fast)
# newlib's program holds the unused zone object too, which its RAM leaves out;
# newlib keeps its zone in its own data, and takes more from its heap.
math(EXPR newlib_ram "${data_newlib} - ${zone_newlib}")
string(APPEND report "| newlib-nano: `tzset` + `localtime_r` + `mktime` | ${flash_newlib} | ${newlib_ram} | its own state, and heap |\n")
message("${report}")
