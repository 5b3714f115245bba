/*
 * Creates a boxed integer by handing its value to createAutoreleased.
 */
#include "core/Integer.h"

namespace tern {

Integer* Integer::create(int value) { return createAutoreleased<Integer>(value); }

}  // namespace tern
