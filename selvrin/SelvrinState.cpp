#include "selvrin/SelvrinState.h"

#include "selvrin/CHIDDevice.h"

SelvrinState::SelvrinState()
    : endpoints(filter, images, [] { return std::make_unique<CHIDDevice>(); }) {}

SelvrinState& GetSelvrinState() {
    static SelvrinState state;
    return state;
}
