/* Time functions: conversion between seconds since 1970 and file times (100 ns intervals since
 * 1601), and the Unix time functions.
 *
 * gettimeofday, localtime_r, gmtime_r and sleep are the C library's own on Linux (64-bit
 * time_t, so no 2038 wrap); this header makes them available and the base layer exports no
 * second definition, which would replace the C library's for the whole process. Reentrant. */
#ifndef BASALT_VL_TIME_H
#define BASALT_VL_TIME_H

#include <stdint.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "basalt_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A file time as two 32-bit halves, as stored by callers that keep the halves apart. */
typedef struct vl_filetime {
    uint32_t low;
    uint32_t high;
} vl_filetime;

/* File time of 1970-01-01 00:00:00 UTC. */
#define VL_FILETIME_UNIX_EPOCH 116444736000000000ULL

/* (seconds + 11644473600) * 10^7; a time before 1601 gives 0, one past the file time's range
 * gives all ones. */
BASALT_EXPORT void UnixTimeToFileTime(int64_t unixSeconds, vl_filetime* fileTime);
/* (fileTime - VL_FILETIME_UNIX_EPOCH) / 10^7, truncated toward zero. */
BASALT_EXPORT void FileTimeToUnixTime(const vl_filetime* fileTime, int64_t* unixSeconds);

#ifdef __cplusplus
}
#endif

#endif
