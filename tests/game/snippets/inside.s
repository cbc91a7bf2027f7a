; Entries inside an instruction, each entered by its own decoding of the bytes. From
; t_inside_over the operand of LD B reads LD A, $3C, over the INC A that starts after it, and
; runs on into the RET (A = 0x3C). From t_inside_read the bytes of LD A, $FA, NOP and RET NZ
; read LD A, [$C000], which runs on into LD C, A.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0800, $08FF
t_inside_hosts:
    ld b, $3E
    inc a
    ret
    ld a, $FA
    nop
    ret nz
    ld c, a
    ret
.entry_inside t_inside_over, t_inside_hosts + 1
.entry_inside t_inside_read, t_inside_hosts + 5
