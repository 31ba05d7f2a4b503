// placeholder replaced by the imaging core
