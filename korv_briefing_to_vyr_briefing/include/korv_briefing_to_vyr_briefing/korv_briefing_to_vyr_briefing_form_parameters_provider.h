#pragma once

#include <pkg_simple_runner/form_parameters_provider.h>

namespace qv {

// The briefing form's parameters: the input workbook and nothing else. The process holds one
// for the runner page's form; the shell copies it into each queue item. Window thread only.
class KorvBriefingToVyrBriefingFormParametersProvider : public FormParametersProvider
{
public:
    // A fresh form of this kind: a new id, no file.
    std::unique_ptr<FormParametersProvider> create() const override;

    // Valid when a file is set (whether it exists, or its extension, does not count). Stores
    // the outcome in the MyFormIsValidProvider above the context, which must be there.
    bool doValidate(QWidget *context) override;
};

} // namespace qv
