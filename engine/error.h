#pragma once
// Errors of the report engine: an ordinary library error with a message for the user.
#include "common/errors.h"

namespace rpt {

class Error : public app::Error {
public:
    using app::Error::Error;
};

} // namespace rpt
