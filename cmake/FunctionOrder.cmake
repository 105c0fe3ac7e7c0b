# Release builds lay out first the functions start-up and the collapsed
# panel run (brimlet-functions.order, written by bench/function-order.sh),
# then those a hover adds, and put together the compiled QML documents the
# collapsed panel does not load. The kernel maps an executable's pages in
# 64 KiB runs around each one touched, so with the default layout most of
# the 2.5 MiB of code stays resident; laid out so, about 0.8 MiB does.
# Needs lld (the only linker here that orders by symbol); without it, or in
# sanitizer and fuzz builds, the layout is the default one.
include(CheckLinkerFlag)

set(BRIMLET_FUNCTION_ORDER_FILE ${CMAKE_CURRENT_LIST_DIR}/brimlet-functions.order)
set(brimlet_release_configs Release,RelWithDebInfo,MinSizeRel)
if(NOT BRIMLET_SANITIZE AND NOT BRIMLET_FUZZ AND EXISTS ${BRIMLET_FUNCTION_ORDER_FILE})
    check_linker_flag(CXX "-fuse-ld=lld" BRIMLET_HAVE_LLD)
endif()
if(DEFINED BRIMLET_HAVE_LLD AND NOT BRIMLET_HAVE_LLD)
    message(STATUS "No lld: release builds keep the default function layout")
endif()
# Each function in a section of its own, so that the linker can move it.
if(BRIMLET_HAVE_LLD)
    add_compile_options($<$<CONFIG:${brimlet_release_configs}>:-ffunction-sections>)
endif()

# brimlet_order_functions(target): links `target` in that order.
function(brimlet_order_functions target)
    if(NOT BRIMLET_HAVE_LLD)
        return()
    endif()
    # Names the list has that are not in this build (older or newer code)
    # are expected, not worth a warning each.
    target_link_options(${target} PRIVATE "$<$<CONFIG:${brimlet_release_configs}>:-fuse-ld=lld;\
-Wl,--symbol-ordering-file=${BRIMLET_FUNCTION_ORDER_FILE};-Wl,--no-warn-symbol-ordering>")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BRIMLET_FUNCTION_ORDER_FILE})
endfunction()
