// Boost.JSON compiled from source, used by the fuzz build so that the parser is instrumented.
#include <boost/json/src.hpp>
