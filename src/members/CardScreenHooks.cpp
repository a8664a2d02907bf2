#include "members/CardScreenHooks.h"

namespace members {

CardScreenHooks& cardScreenHooks() {
    static CardScreenHooks hooks;
    return hooks;
}

}
