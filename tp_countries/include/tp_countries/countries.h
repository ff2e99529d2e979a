#pragma once

#include <tp_countries/country.h>

#include <vector>

namespace qv::countries {

// The 256 countries the pickers offer, in their fixed order: the 249 codes of ISO 3166-1 alpha-2,
// the four British nations (GB-ENG, GB-NIR, GB-SCT, GB-WLS), XK, IC and AN. Built on first use
// and kept for the life of the process.
const std::vector<Country> &countryList();

} // namespace qv::countries
