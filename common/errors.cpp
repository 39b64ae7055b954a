/*
 * Reads an exception's text: an Error's stored QString, otherwise what() as UTF-8.
 */
#include "common/errors.h"

namespace app {

QString messageOf(const std::exception &e) {
    if (auto *err = dynamic_cast<const Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

} // namespace app
