#pragma once

namespace reports {

void ECHOSTRRO(int NMAT);
void ECHOSTREN(int NMAT);

}  // namespace reports
