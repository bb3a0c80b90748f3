// The layer cross-reference: ties each artwork layer to a physical layer.
#pragma once

#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"

/// Ties every artwork layer to the first unassigned physical layer its names lead to.
void assign_physical_layers(artwork_layer* first_artwork, physical_layer* first_physical);
