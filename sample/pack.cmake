# The sample game: converts the UTF-8 sources to Shift_JIS, draws the pictures, packs everything with
# nvx-arc into ${CMAKE_BINARY_DIR}/sample/, the data folder `make run` plays, and checks the packed game
# with nvx-lint.
find_package(Python3 COMPONENTS Interpreter REQUIRED)

set(SAMPLE_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)
set(SAMPLE_TOOLS ${CMAKE_CURRENT_SOURCE_DIR}/tools)
# Everything before packing, one folder per archive (msg, dat, bg, std, ...).
set(SAMPLE_GEN ${CMAKE_BINARY_DIR}/sample-gen)
set(SAMPLE_DATA ${CMAKE_BINARY_DIR}/sample)

# Text: scripts and ver.txt go to msg.arc, the tables to dat.arc.
foreach(folder msg dat)
  set(sample_${folder}_files)
  file(GLOB sources CONFIGURE_DEPENDS ${SAMPLE_SRC}/${folder}/*)
  list(SORT sources)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME)
    set(out ${SAMPLE_GEN}/${folder}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/to_cp932.py ${src} ${out}
      DEPENDS ${src} ${SAMPLE_TOOLS}/to_cp932.py
      COMMENT "Converting sample/src/${folder}/${name} to Shift_JIS" VERBATIM)
    list(APPEND sample_${folder}_files ${out})
  endforeach()
endforeach()

# Eye animations: each description in src/eye/ becomes a binary file in dat.arc.
file(GLOB eye_sources CONFIGURE_DEPENDS ${SAMPLE_SRC}/eye/*.csv)
list(SORT eye_sources)
foreach(src ${eye_sources})
  get_filename_component(stem ${src} NAME_WE)
  set(out ${SAMPLE_GEN}/dat/${stem}.dat)
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/make_eye.py ${src} ${out}
    DEPENDS ${src} ${SAMPLE_TOOLS}/make_eye.py
    COMMENT "Building the eye animation ${stem}.dat" VERBATIM)
  list(APPEND sample_dat_files ${out})
endforeach()

# Pictures: the generator names them (folder/name); one run draws them all. It imports every module of
# tools/, so each of them is a dependency.
file(GLOB picture_tools CONFIGURE_DEPENDS ${SAMPLE_TOOLS}/*.py)
execute_process(COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/make_pictures.py --list
  OUTPUT_VARIABLE picture_list RESULT_VARIABLE picture_rc)
if(NOT picture_rc EQUAL 0)
  message(FATAL_ERROR "sample/tools/make_pictures.py --list failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${picture_tools})
string(STRIP "${picture_list}" picture_list)
string(REPLACE "\n" ";" picture_list "${picture_list}")
set(picture_outputs)
foreach(entry ${picture_list})
  get_filename_component(folder ${entry} DIRECTORY)
  list(APPEND picture_outputs ${SAMPLE_GEN}/${entry})
  list(APPEND sample_${folder}_files ${SAMPLE_GEN}/${entry})
endforeach()
add_custom_command(OUTPUT ${picture_outputs}
  COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/make_pictures.py ${SAMPLE_GEN}
  DEPENDS ${picture_tools}
  COMMENT "Drawing the sample pictures" VERBATIM)

# Sounds: the generator makes each as WAVE; those the game plays as Ogg Vorbis are encoded by nvx-oggenc.
execute_process(COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/make_sounds.py --list
  OUTPUT_VARIABLE sound_list RESULT_VARIABLE sound_rc)
if(NOT sound_rc EQUAL 0)
  message(FATAL_ERROR "sample/tools/make_sounds.py --list failed")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SAMPLE_TOOLS}/make_sounds.py)
string(STRIP "${sound_list}" sound_list)
string(REPLACE "\n" ";" sound_list "${sound_list}")
set(sound_waves)
foreach(entry ${sound_list})
  get_filename_component(folder ${entry} DIRECTORY)
  get_filename_component(stem ${entry} NAME_WE)
  get_filename_component(ext ${entry} LAST_EXT)
  set(source ${SAMPLE_GEN}/${entry})
  if(ext STREQUAL ".ogg")
    set(source ${SAMPLE_GEN}/sound-wav/${stem}.wav)
    add_custom_command(OUTPUT ${SAMPLE_GEN}/${entry}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_GEN}/${folder}
      COMMAND $<TARGET_FILE:nvx-oggenc> ${source} ${SAMPLE_GEN}/${entry}
      DEPENDS ${source} nvx-oggenc
      COMMENT "Encoding the sample sound ${entry}" VERBATIM)
  endif()
  list(APPEND sound_waves ${source})
  list(APPEND sample_${folder}_files ${SAMPLE_GEN}/${entry})
endforeach()
add_custom_command(OUTPUT ${sound_waves}
  COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/make_sounds.py ${SAMPLE_GEN}
  DEPENDS ${SAMPLE_TOOLS}/make_sounds.py
  COMMENT "Making the sample sounds" VERBATIM)

add_custom_command(OUTPUT ${SAMPLE_DATA}/nvx.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/nvx.ini ${SAMPLE_DATA}/nvx.ini
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/nvx.ini VERBATIM)

set(sample_outputs ${SAMPLE_DATA}/nvx.ini)
# The movie: frames and a tone encoded by nvx-moviegen, disguised with the key picture (the data folder's
# movie/ holds movies as files of their own, outside the archives). Made before the check, which looks for it.
if(TARGET nvx-moviegen)
  set(sample_movie ${SAMPLE_DATA}/movie/opening.bmp)
  add_custom_command(OUTPUT ${sample_movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/movie
    COMMAND $<TARGET_FILE:nvx-moviegen> --width 1024 --height 768 --frames 90 --key ${SAMPLE_GEN}/system/鍵.bmp
            -o ${sample_movie}
    DEPENDS nvx-moviegen ${SAMPLE_GEN}/system/鍵.bmp
    COMMENT "Encoding the sample movie" VERBATIM)
  list(APPEND sample_outputs ${sample_movie})
  # The drama mode's movie, played as it is (not disguised): two seconds.
  set(sample_drama_movie ${SAMPLE_DATA}/movie/drama.mpg)
  add_custom_command(OUTPUT ${sample_drama_movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/movie
    COMMAND $<TARGET_FILE:nvx-moviegen> --width 1024 --height 768 --frames 60 -o ${sample_drama_movie}
    DEPENDS nvx-moviegen
    COMMENT "Encoding the drama mode's movie" VERBATIM)
  list(APPEND sample_outputs ${sample_drama_movie})
endif()

if(TARGET nvx-arc)
  # sample_pack(ARCHIVE FOLDER [--compress]): packs the files of one folder into ARCHIVE.arc.
  # The archives use the default keys of nvx-arc and the engine.
  # A folder without files is packed as an empty folder: an archive of no entries.
  function(sample_pack archive folder)
    set(out ${SAMPLE_DATA}/${archive}.arc)
    set(inputs ${sample_${folder}_files})
    if(NOT inputs)
      set(inputs ${SAMPLE_GEN}/${folder})
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA} ${SAMPLE_GEN}/${folder}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
      COMMAND $<TARGET_FILE:nvx-arc> pack ${out} ${inputs} ${ARGN} -q
      DEPENDS nvx-arc ${sample_${folder}_files}
      COMMENT "Packing sample/${archive}.arc" VERBATIM)
    set(sample_outputs ${sample_outputs} ${out} PARENT_SCOPE)
  endfunction()
  sample_pack(msg msg --compress)
  sample_pack(dat dat)
  # Definition files: each src/sys/NAME.csv is converted to Shift_JIS and scrambled into NAME.lib, the
  # form the engine reads from sys.arc (nvx-arc picks the system key for that archive).
  set(sample_sys_files)
  file(GLOB sys_sources CONFIGURE_DEPENDS ${SAMPLE_SRC}/sys/*.csv)
  list(SORT sys_sources)
  foreach(src ${sys_sources})
    get_filename_component(stem ${src} NAME_WE)
    set(plain ${SAMPLE_GEN}/sys-text/${stem}.csv)
    set(out ${SAMPLE_GEN}/sys/${stem}.lib)
    add_custom_command(OUTPUT ${out}
      COMMAND ${Python3_EXECUTABLE} ${SAMPLE_TOOLS}/to_cp932.py ${src} ${plain}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_GEN}/sys
      COMMAND $<TARGET_FILE:nvx-arc> scramble ${plain} -o ${out} -q
      DEPENDS ${src} ${SAMPLE_TOOLS}/to_cp932.py nvx-arc
      COMMENT "Scrambling sample/src/sys/${stem}.csv into ${stem}.lib" VERBATIM)
    list(APPEND sample_sys_files ${out})
  endforeach()
  sample_pack(sys sys)
  sample_pack(bg bg --compress)
  sample_pack(std std --compress)
  sample_pack(ev1 ev1)
  sample_pack(effect effect)
  sample_pack(system system --compress)
  sample_pack(bgm bgm)
  sample_pack(se se)
  sample_pack(vo vo)
  # The packed game is checked as the engine reads it: scripts, tables, the key table and every file
  # they name. A problem fails the build (warnings too).
  if(TARGET nvx-lint)
    add_custom_command(OUTPUT ${SAMPLE_GEN}/lint.stamp
      COMMAND $<TARGET_FILE:nvx-lint> --data ${SAMPLE_DATA} --strict -q
      COMMAND ${CMAKE_COMMAND} -E touch ${SAMPLE_GEN}/lint.stamp
      DEPENDS nvx-lint ${sample_outputs}
      COMMENT "Checking the sample game with nvx-lint" VERBATIM)
    list(APPEND sample_outputs ${SAMPLE_GEN}/lint.stamp)
  endif()
else()
  message(STATUS "nvx-arc is not built yet: the sample target only generates and checks its files")
  list(APPEND sample_outputs ${picture_outputs} ${sample_msg_files} ${sample_dat_files})
endif()


add_custom_target(sample ALL DEPENDS ${sample_outputs})
