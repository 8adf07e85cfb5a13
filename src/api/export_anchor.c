/* export_anchor.c - gives libblockseg.so a source of its own; the code comes from the core archive. */
#include "layout_api.h"

typedef int blockseg_export_anchor;
