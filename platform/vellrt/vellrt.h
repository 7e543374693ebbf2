// The core runtime in one include, for code that uses much of it.
#ifndef VELLRT_VELLRT_H
#define VELLRT_VELLRT_H

#include <vellrt/vlarray.h>
#include <vellrt/vlexception.h>
#include <vellrt/vlflags.h>
#include <vellrt/vlhashmap.h>
#include <vellrt/vliterator.h>
#include <vellrt/vllist.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vltime.h>
#include <vellrt/vltokenizer.h>
#include <vellrt/vluuid.h>
#include <vellrt/vlvalue.h>
#include <vellrt/vlvector.h>

#endif
