module quorvel.example/negotiate

go 1.19
