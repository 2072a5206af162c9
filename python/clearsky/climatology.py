"""placeholder"""


class Climatology:
    pass
