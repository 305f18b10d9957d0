#include "app/Feature.h"

Feature::~Feature() = default;
