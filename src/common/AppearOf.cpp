/*
 * Registers the three fade components; their behaviour is in the header's template.
 */
#include "common/AppearOf.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

CD_REGISTER_COMPONENT(AppearOfImage);
CD_REGISTER_COMPONENT(AppearOfText);
CD_REGISTER_COMPONENT(AppearOfRichText);
