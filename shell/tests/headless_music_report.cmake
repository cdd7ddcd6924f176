# Runs `vortzine --headless --wav --report` twice and checks what the report says of the sound:
# once with the issue's module (music, never starved), once with a directory in its place.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/good ${WORK_DIR}/missing/MAGMUSIC.0)
file(COPY ${ISSUE_DIR}/MAGMUSIC.0 DESTINATION ${WORK_DIR}/good)
file(WRITE ${WORK_DIR}/keys.txt "+1500 space +2000 a")

# Both runs end with exit code 0: the idle limit, or the message at start.
function(run_in dir)
  execute_process(
    COMMAND ${VORTZINE} --headless --keys ${WORK_DIR}/keys.txt --wav heard.wav
      --report report.json --idle-ms 1000
    WORKING_DIRECTORY ${dir}
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "exit code ${code} in ${dir}")
  endif()
endfunction()

function(report_field dir name out)
  file(READ ${dir}/report.json json)
  string(REGEX MATCH "\"${name}\": ([0-9a-z]+)" found "${json}")
  if(NOT found)
    message(FATAL_ERROR "${dir}/report.json has no ${name}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

run_in(${WORK_DIR}/good)
report_field(${WORK_DIR}/good audio_starved_ms starved)
report_field(${WORK_DIR}/good audio_frames_played played)
report_field(${WORK_DIR}/good emulated_ms ms)
if(NOT starved EQUAL 0)
  message(FATAL_ERROR "the music starved for ${starved} ms")
endif()
# The music starts after the intro's key and the fades to the backdrop; "a" comes 2 s later and
# the run stops 1 s after the marquee next looks for a key: a little over 3 s of music.
math(EXPR low "2900 * 22")
math(EXPR high "3200 * 22")
if(played LESS low OR played GREATER high)
  message(FATAL_ERROR "${played} frames played, ${low}-${high} expected")
endif()
# The report counts whole milliseconds; the fades end on frame boundaries, between them.
file(SIZE ${WORK_DIR}/good/heard.wav wav_bytes)
math(EXPR wav_low "44 + ${ms} * 22 * 4")
math(EXPR wav_high "44 + (${ms} + 1) * 22 * 4")
if(wav_bytes LESS wav_low OR wav_bytes GREATER wav_high)
  message(FATAL_ERROR "heard.wav has ${wav_bytes} bytes, ${wav_low}-${wav_high} expected")
endif()

run_in(${WORK_DIR}/missing)
report_field(${WORK_DIR}/missing ended ended)
report_field(${WORK_DIR}/missing audio_frames_played played)
if(NOT ended STREQUAL "true" OR NOT played EQUAL 0)
  message(FATAL_ERROR "with MAGMUSIC.0 a directory: ended ${ended}, ${played} frames played")
endif()
