/*
 * The C interface between the Vorlan table client and its prop plug-in.
 *
 * A plug-in is a shared library, libvorlan-props.so, placed in
 * <program folder>/plugin/tools/. It exports the four functions declared at
 * the end of this file. The client resolves them, refuses the library when
 * vorlan_props_abi_version() differs from VORLAN_PROPS_ABI_VERSION, creates
 * one object and from then on calls its methods by name ("Initdll",
 * "GetSendBuff", ...) with an array of tagged arguments.
 *
 * Memory: the client owns every argument it passes. A plug-in that writes a
 * by-reference argument of variable size (text, bytes, picture, array) points
 * it at memory of its own, which must stay valid until the next call on the
 * same object; the client copies it before that. The client treats every
 * value a plug-in writes as untrusted and checks kinds, sizes and ranges.
 *
 * This header is plain C and depends on nothing but <stddef.h> and <stdint.h>.
 */
#ifndef VORLAN_PROPS_ABI_H
#define VORLAN_PROPS_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VORLAN_PROPS_ABI_VERSION 1u

/* The kind of a tagged value. */
enum vp_kind {
  VP_OMITTED = 0,      /* an optional argument left out */
  VP_TEXT = 1,         /* UTF-8 text: data -> chars, len bytes, no terminator needed */
  VP_INT8 = 2,         /* integers and booleans: in `i` */
  VP_UINT8 = 3,
  VP_INT16 = 4,
  VP_INT32 = 5,
  VP_INT64 = 6,
  VP_BOOL = 7,         /* i: 0 false, anything else true */
  VP_DOUBLE = 8,       /* in `d` */
  VP_BYTES = 9,        /* data -> bytes, len bytes (frames are 272 bytes) */
  VP_PICTURE = 10,     /* data -> a PNG file's bytes, len bytes */
  VP_ARRAY_INT16 = 11, /* data -> int16_t[len] */
  VP_ARRAY_INT32 = 12, /* data -> int32_t[len] */
  VP_ARRAY_DOUBLE = 13, /* data -> double[len] */
  VP_ARRAY_TEXT = 14,  /* data -> const char*[len], each NUL-terminated UTF-8 */
  VP_OBJECT = 15       /* data -> the plug-in object itself */
};

typedef struct vp_value {
  int32_t kind;   /* enum vp_kind */
  int32_t by_ref; /* nonzero: the plug-in may overwrite this value, kind included */
  int64_t i;
  double d;
  const void* data;
  size_t len;
} vp_value;

/* Results of vorlan_props_call. */
enum vp_status {
  VP_OK = 0,
  VP_UNKNOWN_METHOD = 1,
  VP_BAD_ARGUMENTS = 2,
  VP_FAILED = 3
};

/* The exported functions, looked up by these names. */
uint32_t vorlan_props_abi_version(void);
void* vorlan_props_create(void);
/* Calls `method` with `argc` arguments; the method's result is written to
 * `*result` (kind VP_OMITTED for a method without one). */
int32_t vorlan_props_call(void* object, const char* method, vp_value* args, size_t argc,
                          vp_value* result);
void vorlan_props_destroy(void* object);

typedef uint32_t (*vp_abi_version_fn)(void);
typedef void* (*vp_create_fn)(void);
typedef int32_t (*vp_call_fn)(void*, const char*, vp_value*, size_t, vp_value*);
typedef void (*vp_destroy_fn)(void*);

#ifdef __cplusplus
}
#endif

#endif /* VORLAN_PROPS_ABI_H */
