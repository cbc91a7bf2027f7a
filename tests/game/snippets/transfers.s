; One routine per kind of control transfer; each returns to its caller.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0150, $037F

; JR and JP within the body: nested counting loops (B = 0, C = 0, D = 30 after).
t_loops:
    ld d, 0
    ld b, 10
.outer:
    ld c, 3
.inner:
    inc d
    dec c
    jr nz, .inner
    dec b
    jp nz, .outer
    ret

; JP to another body and a JP back into this one (A = 3).
t_cross:
    ld a, 1
    jp t_cross_far
t_cross_back:
    inc a
    ret

; A CALL into its own body still returns to the dispatcher first (A = 6).
t_call_same:
    xor a
.call:
    call .sub
.after:
    inc a
    ret
.sub:
    ld a, 5
    ret

; A CALL into another body (A = 9).
t_call_other:
    ld a, 8
    call t_other_sub
    ret

; RST into another body: the vector at 0x18 increments B (B = 2).
t_rst_other:
    ld b, 0
    rst $18
    inc b
    ret

; RST 0x28 with its table after the instruction (B = 0x10 + A for A = 0 or 1).
t_jump_table:
    rst $28
    dw .zero, .one
.zero:
    ld b, $10
    ret
.one:
    ld b, $11
    ret

; JP (HL) into its own body (A = 0x42).
t_jp_hl:
    ld hl, .target
    jp hl
.target:
    ld a, $42
    ret

; RETI (IME = 1 after).
t_reti:
    reti

; HALT until the timer requests its interrupt, with IME off (C = 0x42 after).
t_halt:
    xor a
    ldh [$ff0f], a
    ldh [$ff05], a
    ld a, $04
    ldh [$ffff], a
    ld a, $05
    ldh [$ff07], a
    halt
    ld c, $42
    xor a
    ldh [$ff07], a
    ldh [$ffff], a
    ret

; HALT with IME off and an enabled interrupt already pending: the CPU does not halt and the
; next instruction's fetch repeats (A = 3).
t_halt_bug:
    di
    ld a, $04
    ldh [$ffff], a
    ldh [$ff0f], a
    ld a, 1
.halt:
    halt
.after:
    inc a
    ret

; STOP with KEY1 armed switches the speed.
t_stop_speed:
    ld a, 1
    ldh [$ff4d], a
    stop
    ret

; STOP without the speed switch enters STOP mode, which ends at once with an interrupt
; pending and enabled.
t_stop_mode:
    xor a
    ldh [$ff4d], a
    ld a, $04
    ldh [$ffff], a
    ldh [$ff0f], a
    stop
    xor a
    ldh [$ff0f], a
    ldh [$ffff], a
    ret

; EI takes effect after the next instruction; the pending timer interrupt is then serviced.
t_ei:
    di
    xor a
    ldh [$ff83], a
    ld a, $04
    ldh [$ffff], a
    ldh [$ff0f], a
    ei
    ld b, 1
    ld b, 2
    ld b, 3
    di
    xor a
    ldh [$ffff], a
    ret

; DI cancels a pending EI.
t_di:
    ei
    di
    ret

; A write that makes an interrupt pending with IME on: the routine returns right after it,
; the run loop services the interrupt, and the routine resumes at the next instruction.
t_irq_mid:
    xor a
    ldh [$ff83], a
    ld a, $04
    ldh [$ffff], a
    ei
    nop
.request:
    ldh [$ff0f], a
.next:
    ld c, $77
    di
    xor a
    ldh [$ffff], a
    ret

; POP AF clears the low nibble of F (A:F = 0x12F0 for a pushed 0x12FF).
t_pop_af:
    ld bc, $12ff
    push bc
    pop af
    push af
    pop de
    ret

; Writes in the middle of a body that switch the tick's rare steps on and off: the timer with
; overflows and reloads, a serial transfer, the LCD off and on again.
t_rare:
    xor a
    ldh [$ff05], a
    ld a, $fe
    ldh [$ff06], a
    ld a, $05
    ldh [$ff07], a
    ld b, 40
.timer:
    dec b
    jr nz, .timer
    xor a
    ldh [$ff07], a
    ld a, $55
    ldh [$ff01], a
    ld a, $81
    ldh [$ff02], a
    ld b, 0
.serial:
    dec b
    jr nz, .serial
    ldh a, [$ff40]
    ld c, a
    res 7, a
    ldh [$ff40], a
    ld b, 10
.off:
    dec b
    jr nz, .off
    ld a, c
    ldh [$ff40], a
    ret

.body $0380, $03FF
; JR to another body (A = 8).
t_jr_cross:
    ld a, 7
    jr t_jr_far

.body $0400, $04FF
t_jr_far:
    inc a
    ret

t_cross_far:
    inc a
    jp t_cross_back

t_other_sub:
    inc a
    ret

; Switches the bank through the game's shadow and calls 0x4000 of that bank (A = bank).
t_far_call:
    ld [$a24e], a
    ld [$2100], a
    call $4000
    ret
