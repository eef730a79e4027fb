/*
 * Routes each UiRequests answer through CallOnGuiThread and hands back its bool.
 */
#include "kit/GuiThread.h"

#include "platform/UiRequests.h"

void AnswerRequestsOnGuiThread()
{
    UiRequests().SetDispatcher([](const std::function<bool()>& answer) { return CallOnGuiThread(answer); });
}
