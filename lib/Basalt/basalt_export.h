/* Symbol visibility of the base layer's plain function interface. */
#ifndef BASALT_EXPORT_H
#define BASALT_EXPORT_H
#define BASALT_EXPORT __attribute__((visibility("default")))
#endif
