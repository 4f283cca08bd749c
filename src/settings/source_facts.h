#pragma once
// What the output rules read of the loaded source.

#include "settings/output_rules.h"

class TFFDecoder;

// The facts of the source that the output rules read, from the decoder that holds it open.
SourceFacts source_facts_of(const TFFDecoder& decoder);
