// The one way into Asio for every unit of the server, its tests and benches.
// Asio decides at include time whether its per-thread recycling allocator
// uses aligned_alloc/free or operator new/delete, from a libstdc++ macro that
// only exists once some standard header has been read. A unit that includes
// Asio before any standard header would then free with the other half of the
// pair (AddressSanitizer: alloc-dealloc-mismatch). The vorlan_asio target
// fixes that choice on the command line as well; the standard header here
// keeps the rest of Asio's checks the same in every unit too.
#pragma once

#if !defined(ASIO_STANDALONE) || !defined(ASIO_HAS_STD_ALIGNED_ALLOC)
#error "link the vorlan_asio target to use Asio"
#endif

#include <cstddef>

#include <asio.hpp>
