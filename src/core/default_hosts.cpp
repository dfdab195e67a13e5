// Nothing else may go in this file: a test build that links its own hosts would then pull it in beside them.
#include "core/default_hosts.h"

namespace tavro {

const char* DefaultTimeHost() {
    return "www.beijing-time.org";
}

const char* DefaultPingHost() {
    return "www.baidu.com";
}

}  // namespace tavro
