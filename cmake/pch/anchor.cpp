int skm_pch_anchor = 0;
