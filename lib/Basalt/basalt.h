/* The base layer's whole plain-function interface: status codes, mutexes, condition
 * variables, threads, thread-local slots, strings, time, SHA-2 and base64. */
#ifndef BASALT_BASALT_H
#define BASALT_BASALT_H

#include "base64.h"
#include "sha2.h"
#include "vl_cond.h"
#include "vl_handle.h"
#include "vl_mutex.h"
#include "vl_status.h"
#include "vl_string.h"
#include "vl_thread.h"
#include "vl_time.h"
#include "vl_tls.h"

#endif
