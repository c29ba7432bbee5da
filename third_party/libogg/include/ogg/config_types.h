#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__

/* Written by hand for the targets this project builds (glibc and Emscripten),
   in place of the one configure makes from config_types.h.in. */
#include <stdint.h>

typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;

#endif
