#pragma once
// Every new game releases up to 288 piece bitmaps and cuts as many new ones,
// and every paint takes a large off-screen bitmap. Returning that memory to
// the system only to fault it back in page by page costs more than the
// cutting itself, so the allocator keeps it.
void TuneAllocator();
