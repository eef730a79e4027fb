#include "app/FormatDocClasses.h"

#include "app/DocManager.h"
#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"

void RegisterFormatDocClasses(CDocManager& manager)
{
    for (const CFormatReader& reader : FormatReaders()) {
        const auto create = reader.m_Create;
        manager.RegisterDocClass(reader.m_DocClass, [create]() -> std::unique_ptr<CDocument> { return create(); });
    }
}
