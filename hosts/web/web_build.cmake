# The web edition: the system's logic and the web host compiled with Emscripten, then assembled
# into one page, build-web/index.html, with the WebAssembly embedded. Configured by `make web`
# with emcmake; the content compiler and the page tool are native programs taken from the host
# build (ZUD_HOST_BUILD), since nothing built here runs outside a browser.
set(ZUD_HOST_BUILD "" CACHE PATH "The native build holding contentc and web_page")
if(NOT EXISTS "${ZUD_HOST_BUILD}/contentc" OR NOT EXISTS "${ZUD_HOST_BUILD}/web_page")
  message(FATAL_ERROR "ZUD_HOST_BUILD must name a native build with contentc and web_page built")
endif()
find_file(ZUD_PICTURE_FONT Px_IBM_VGA8.ttf PATHS /usr/share/fonts/pc NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

file(GLOB_RECURSE CONTENT_SOURCES CONFIGURE_DEPENDS ${ZUD_CONTENT_DIR}/*.txt)
set(GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED})
add_custom_command(
  OUTPUT ${GENERATED}/content_data.cpp ${GENERATED}/catalog_tail.hpp ${GENERATED}/tail.bin
  COMMAND ${ZUD_HOST_BUILD}/contentc ${ZUD_CONTENT_DIR} ${GENERATED}
  DEPENDS ${ZUD_HOST_BUILD}/contentc ${CONTENT_SOURCES}
  COMMENT "Compiling the magazine's content")

add_library(zud_logic STATIC ${LOGIC_SOURCES} ${GENERATED}/content_data.cpp)
target_include_directories(zud_logic PUBLIC ${CMAKE_SOURCE_DIR} ${GENERATED})
# Emscripten's libc++ lacks <source_location> and std::bit_cast: shims found before its headers.
target_include_directories(zud_logic SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/hosts/web/shims)
target_compile_options(zud_logic PUBLIC -Os)

# The file layer's system calls are the host's own, which Emscripten serves from its in-memory
# file system.
add_executable(zud_web shell/main.cpp hosts/web/web_host.cpp files/posix_calls.cpp)
target_link_libraries(zud_web PRIVATE zud_logic)
# Asyncify lets the program's waits hand the thread back to the browser; one instance per run,
# started by the page with the WebAssembly it embeds.
target_link_options(zud_web PRIVATE
  -Os -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT -sASYNCIFY_STACK_SIZE=16384 -sMODULARIZE -sEXPORT_NAME=createZud -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=262144 -sALLOW_MEMORY_GROWTH=0
  -sFILESYSTEM=1 -sINCOMING_MODULE_JS_API=zudRun,preRun,instantiateWasm,print,printErr)
set_target_properties(zud_web PROPERTIES OUTPUT_NAME zud SUFFIX ".js")

set(PAGE_PARTS ${CMAKE_SOURCE_DIR}/hosts/web/page.html ${CMAKE_SOURCE_DIR}/hosts/web/screen_words.js
               ${CMAKE_SOURCE_DIR}/hosts/web/page.js)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${ZUD_HOST_BUILD}/web_page ${PAGE_PARTS} ${CMAKE_BINARY_DIR}/zud.js
          ${CMAKE_BINARY_DIR}/zud.wasm ${GENERATED}/tail.bin ${ZUD_PICTURE_FONT} ${CMAKE_BINARY_DIR}/index.html
  DEPENDS zud_web ${PAGE_PARTS} ${GENERATED}/tail.bin ${ZUD_HOST_BUILD}/web_page
  COMMENT "Assembling the page: index.html")
add_custom_target(web_page_html ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)
